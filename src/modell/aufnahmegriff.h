#pragma once

namespace modell {

// A point's recording as the model knows it: the model keeps it with its point and drops it when
// the point goes, and the comment keys end its capture. What it is, how it is started, what it
// holds and how it plays is the session room's (ablauf/tonaufnahme.h), which makes every handle
// of its session.
class aufnahmegriff
{
public:
    virtual ~aufnahmegriff() = default;
    // The capture ends at its next buffer; what was captured stays.
    virtual void anhalten() = 0;
};

} // namespace modell
