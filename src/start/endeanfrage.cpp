#include "start/endeanfrage.h"

#include "basis/plattform.h"

#include <QCoreApplication>

namespace start {

endeanfrage::endeanfrage()
    // Closing's way out: the window's owners stop every recording and kill every converter.
    : abfangen(basis::plattform::endeanfragenAbfangen([this](int s) {
          signal = s;
          QCoreApplication::exit(status());
      }))
{
}

endeanfrage::~endeanfrage() = default;

} // namespace start
