#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace kvarnol::maps {

// The equation that turns a stored number X into a physical value, as a
// definition writes it ("0.75*X-48.0", "X/128", "(X-64)*0.5"); x stands for
// X too, as definitions in the wild write it. An equation gives one value:
// a list of values (muparser's comma, also where a decimal comma was meant,
// "X*1,5") gives none.
class Scaling {
public:
    struct Parser;

    explicit Scaling(const std::string& equation);
    // The same in `reused`, the parser of a scaling no longer used
    // (Scaling::giveUpParser), where it is not empty: muparser's parser
    // costs three times more to build than an equation costs to parse.
    Scaling(const std::string& equation, std::unique_ptr<Parser> reused);
    ~Scaling();
    Scaling(Scaling&&) noexcept;
    Scaling& operator=(Scaling&&) noexcept;

    // Why the equation gives no values (it cannot be parsed, names what it
    // does not define, or gives a list); empty when it does. The equation
    // is quoted in it, cut to its first characters when long.
    const std::string& problem() const { return problem_; }
    bool works() const { return problem_.empty(); }

    // The physical value of `raw`; only when works().
    double operator()(double raw) const;

    // The parser, for another equation; none where the equation needed
    // none or did not work. The scaling gives no values after it.
    std::unique_ptr<Parser> giveUpParser();

private:
    std::unique_ptr<Parser> parser_;
    std::string problem_;
    // "X" alone, which most items' equations are: the stored number itself,
    // without muparser's evaluation.
    bool identity_ = false;
};

// `text` cut to its first 80 characters, followed by "…", where it is
// longer; a message that quotes an equation quotes no more of it.
std::string shortened(std::string_view text);

// The scalings of many items, each equation's built once and kept while it
// is among the most recently used: muparser's parser is costly to build,
// and the items of a definition share a few equations among them ("X",
// "X*0.75"); but a parser takes kilobytes, and a definition may hold as
// many distinct equations as items.
class Scalings {
public:
    static constexpr std::size_t kept = 256;

    Scalings();
    ~Scalings();

    // The scaling of `equation`; it stays valid while it is held, also
    // after it has left the ones kept here.
    std::shared_ptr<const Scaling> of(const std::string& equation);

private:
    void forgetLeastRecent();

    using Entry = std::pair<std::string, std::shared_ptr<Scaling>>;
    std::list<Entry> recent_; // the most recently used first
    std::unordered_map<std::string_view, std::list<Entry>::iterator> byEquation_;
    // The parser of the last scaling forgotten that no one held, for the
    // next equation built.
    std::unique_ptr<Scaling::Parser> spare_;
};

} // namespace kvarnol::maps
