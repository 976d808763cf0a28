#pragma once

#include <memory>
#include <string>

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

} // namespace kvarnol::maps
