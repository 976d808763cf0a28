#pragma once

#include <memory>
#include <string>
#include <unordered_map>

namespace kvarnol::maps {

// The equation that turns a stored number X into a physical value, as a
// definition writes it ("0.75*X-48.0", "X/128", "(X-64)*0.5"); x stands for
// X too, as definitions in the wild write it.
class Scaling {
public:
    explicit Scaling(const std::string& equation);
    ~Scaling();
    Scaling(Scaling&&) noexcept;
    Scaling& operator=(Scaling&&) noexcept;

    // Why the equation gives no values (it cannot be parsed, or names what
    // it does not define); empty when it does.
    const std::string& problem() const { return problem_; }
    bool works() const { return problem_.empty(); }

    // The physical value of `raw`; only when works().
    double operator()(double raw) const;

private:
    struct Parser;
    std::unique_ptr<Parser> parser_;
    std::string problem_;
};

// The scalings of many items, each equation's built once: muparser's
// parser is costly to build, and the items of a definition share a few
// equations among them ("X", "X*0.75").
class Scalings {
public:
    const Scaling& of(const std::string& equation);

private:
    std::unordered_map<std::string, Scaling> built_;
};

} // namespace kvarnol::maps
