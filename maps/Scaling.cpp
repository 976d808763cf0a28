#include "maps/Scaling.h"

#include <muParser.h>

namespace kvarnol::maps {

namespace {

constexpr std::size_t longestQuoted = 80;

bool isIdentity(const std::string& equation) {
    return equation == "X" || equation == "x";
}

// muparser's message, which may repeat the equation or a long token of it,
// with each cut as the equation's quote is.
std::string messageOf(const mu::Parser::exception_type& error) {
    std::string message = error.GetMsg();
    const std::string token = error.GetToken();
    if (token.size() <= longestQuoted)
        return message;
    const std::string cut = shortened(token);
    for (std::size_t at = message.find(token); at != std::string::npos;
         at = message.find(token, at + cut.size()))
        message.replace(at, token.size(), cut);
    return message;
}

} // namespace

std::string shortened(std::string_view text) {
    if (text.size() <= longestQuoted)
        return std::string(text);
    // Not within a character of several bytes.
    std::size_t end = longestQuoted;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return std::string(text.substr(0, end)) + "…";
}

// muparser reads X through a pointer to a variable of ours, so the variable
// and the parser stay together, at one address, however Scaling moves.
struct Scaling::Parser {
    mu::Parser parser;
    double x = 0;
};

Scaling::Scaling(const std::string& equation) : Scaling(equation, nullptr) {}

Scaling::Scaling(const std::string& equation, std::unique_ptr<Parser> reused)
    : identity_(isIdentity(equation)) {
    if (identity_)
        return;
    const std::string quoted = "equation \"" + shortened(equation) + "\": ";
    try {
        if (reused) {
            parser_ = std::move(reused);
        } else {
            parser_ = std::make_unique<Parser>();
            parser_->parser.DefineVar("X", &parser_->x);
            parser_->parser.DefineVar("x", &parser_->x);
        }
        parser_->parser.SetExpr(equation);
        // muparser parses on the first evaluation: make it happen here, so
        // that an equation that cannot be parsed is known before any value.
        parser_->parser.Eval();
        if (parser_->parser.GetNumResults() != 1)
            problem_ = quoted + "gives " + std::to_string(parser_->parser.GetNumResults()) +
                       " values separated by \",\" (a decimal point is \".\")";
    } catch (const mu::Parser::exception_type& error) {
        problem_ = quoted + messageOf(error);
    }
    if (!problem_.empty())
        parser_.reset();
}

Scaling::~Scaling() = default;
Scaling::Scaling(Scaling&&) noexcept = default;
Scaling& Scaling::operator=(Scaling&&) noexcept = default;

double Scaling::operator()(double raw) const {
    if (identity_)
        return raw;
    parser_->x = raw;
    return parser_->parser.Eval();
}

std::unique_ptr<Scaling::Parser> Scaling::giveUpParser() {
    return std::move(parser_);
}

Scalings::Scalings() = default;
Scalings::~Scalings() = default;

std::shared_ptr<const Scaling> Scalings::of(const std::string& equation) {
    if (const auto found = byEquation_.find(equation); found != byEquation_.end()) {
        recent_.splice(recent_.begin(), recent_, found->second);
        return found->second->second;
    }
    if (recent_.size() == kept)
        forgetLeastRecent();
    recent_.emplace_front(equation, std::make_shared<Scaling>(equation, std::move(spare_)));
    byEquation_.emplace(recent_.front().first, recent_.begin());
    return recent_.front().second;
}

void Scalings::forgetLeastRecent() {
    Entry& least = recent_.back();
    if (least.second.use_count() == 1)
        if (auto parser = least.second->giveUpParser())
            spare_ = std::move(parser);
    byEquation_.erase(least.first);
    recent_.pop_back();
}

} // namespace kvarnol::maps
