#pragma once

#include <QByteArrayView>

#include <optional>

// How long an MP3 recording plays: the samples of its frames, without the frame that only
// describes the file (Xing or Info) and without the encoder's delay and padding when that frame
// tells them. Empty when the bytes hold no MPEG audio frame. Trailing bytes that are no frame
// (an ID3v1 tag, junk) end the count.
std::optional<double> mp3Sekunden(QByteArrayView mp3);
