#pragma once

#include <functional>
#include <memory>

namespace ton {
class aufnahme;
struct klang;
}

namespace modell {
class aufnahmegriff;
struct sitzung;
}

namespace ablauf {

// Key w in sound: plays a point's recording. A page's recording is decoded at its first w and
// plays once its sound has arrived (klangDa), unless another w or the point's removal came in
// between.
class tonwiedergabe
{
public:
    using ausgabe = std::function<void(std::shared_ptr<const ton::klang>)>;
    explicit tonwiedergabe(ausgabe spielen) : spielen(std::move(spielen)) {}

    void abspielen(const std::shared_ptr<modell::aufnahmegriff> &g);
    // A worker of `s` reports its sound, on the session's thread.
    void klangDa(const modell::sitzung &s, const std::shared_ptr<ton::aufnahme> &a);

private:
    ausgabe spielen;
    std::weak_ptr<ton::aufnahme> wartet; // the recording w asked for while its sound was being decoded
};

} // namespace ablauf
