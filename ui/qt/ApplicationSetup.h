#pragma once

class QApplication;

// Prepares the application before its first window is created: the style
// that the windows were laid out for, the fonts the program carries, Czech
// for Qt's own texts, and the program icon. The title is the program
// file's name, never set here.
void setUpApplication(QApplication& application);
