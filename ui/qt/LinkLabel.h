#pragma once

#include <QLabel>

// A web link: a label that shows a web address (a bare host name) and opens
// it in the desktop's browser when clicked, with the hand-pointer cursor.
// When the address cannot be opened nothing is reported.
class LinkLabel : public QLabel {
    Q_OBJECT

public:
    LinkLabel(const QString& address, QWidget* parent);

    QString address() const { return address_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString address_;
};

// A new link to `address` in `parent`, in blue and `font`, as wide and high
// as the address, its top left corner at `topLeft`.
LinkLabel* placeLink(QWidget* parent, const char* name, QPoint topLeft, const QString& address,
                     const QFont& font);
