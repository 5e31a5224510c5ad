#pragma once

namespace modell {

// Start geometry of the working window.
struct startgeometrie
{
    int breit = 0;  // initial window width, first display width
    int hoch = 0;   // initial window height
    int links = 0;  // distance from the left screen edge
    int oben = 0;   // distance from the top screen edge

    // Every value is the double product truncated toward zero: 0.7 × 1440 lies just below 1008.
    static startgeometrie ausBildschirm(int bildschirmBreite, int bildschirmHoehe);
};

} // namespace modell
