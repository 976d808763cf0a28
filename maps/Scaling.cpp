#include "Scaling.h"

#include <muParser.h>

namespace kvarnol::maps {

// muparser reads X through a pointer to a variable of ours, so the variable
// and the parser stay together, at one address, however Scaling moves.
struct Scaling::Parser {
    mu::Parser parser;
    double x = 0;
};

Scaling::Scaling(const std::string& equation) : parser_(std::make_unique<Parser>()) {
    try {
        parser_->parser.DefineVar("X", &parser_->x);
        parser_->parser.DefineVar("x", &parser_->x);
        parser_->parser.SetExpr(equation);
        // muparser parses on the first evaluation: make it happen here, so
        // that an equation that cannot be parsed is known before any value.
        parser_->parser.Eval();
    } catch (const mu::Parser::exception_type& error) {
        problem_ = "equation \"" + equation + "\": " + error.GetMsg();
    }
}

Scaling::~Scaling() = default;
Scaling::Scaling(Scaling&&) noexcept = default;
Scaling& Scaling::operator=(Scaling&&) noexcept = default;

double Scaling::operator()(double raw) const {
    parser_->x = raw;
    return parser_->parser.Eval();
}

const Scaling& Scalings::of(const std::string& equation) {
    auto found = built_.find(equation);
    if (found == built_.end())
        found = built_.emplace(equation, Scaling(equation)).first;
    return found->second;
}

} // namespace kvarnol::maps
