#pragma once

#include <functional>
#include <memory>

class aufnahme;
class aufnahmegriff;
struct klang;
struct sitzung;

// Key w in sound: plays a point's recording. A page's recording is decoded at its first w and
// plays once its sound has arrived (klangDa), unless another w or the point's removal came in
// between.
class tonwiedergabe
{
public:
    using ausgabe = std::function<void(std::shared_ptr<const klang>)>;
    explicit tonwiedergabe(ausgabe spielen) : spielen(std::move(spielen)) {}

    void abspielen(const std::shared_ptr<aufnahmegriff> &g);
    // A worker of `s` reports its sound, on the session's thread.
    void klangDa(const sitzung &s, const std::shared_ptr<aufnahme> &a);

private:
    ausgabe spielen;
    std::weak_ptr<aufnahme> wartet; // the recording w asked for while its sound was being decoded
};
