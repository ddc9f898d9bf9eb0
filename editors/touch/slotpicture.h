// A graphic-button image file decoded for the image windows and the touch
// canvas, with no widget: the picture in 32-bit colour with its magenta made
// transparent.
#pragma once

#include <QImage>
#include <QString>

namespace editors {

// Null when the file does not exist, is no picture, or is a bitmap whose
// headers claim more pixels than the file holds.
QImage DecodeSlotPicture(const QString& path);

}  // namespace editors
