#pragma once

#include <QByteArrayView>

#include <optional>

// MPEG audio frames, read from their headers: what the converter's output must be, what a page's
// recording must begin as, and how long a recording plays. The sound room and the page room both
// ask; neither needs the other for it.

namespace basis {

// Whether `mp3` is a whole MP3 file: ID3v2 tags if any, then MPEG audio layer III frames of one
// version and sample rate, each followed by the next, up to the last byte (or an ID3v1 tag).
bool istMp3(QByteArrayView mp3);

// Whether `mp3` begins as an MP3 file does: an ID3v2 tag, or the header of an MPEG audio frame of
// any layer. What a page's reader asks of a recording: the page only carries it, the browser
// plays it.
bool beginntWieMp3(QByteArrayView mp3);

// How long an MP3 recording plays: the samples of its frames, without the frame that only
// describes the file (Xing or Info) and without the encoder's delay and padding when that frame
// tells them. Empty when the bytes hold no MPEG audio frame. Trailing bytes that are no frame
// (an ID3v1 tag, junk) end the count.
std::optional<double> mp3Sekunden(QByteArrayView mp3);

} // namespace basis
