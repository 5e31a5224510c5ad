#include "start/endeanfrage.h"

#include "basis/plattform.h"

#include <QCoreApplication>

endeanfrage::endeanfrage()
    // Closing's way out: the window's owners stop every recording and kill every converter.
    : abfangen(plattform::endeanfragenAbfangen([this](int s) {
          signal = s;
          QCoreApplication::exit(status());
      }))
{
}

endeanfrage::~endeanfrage() = default;
