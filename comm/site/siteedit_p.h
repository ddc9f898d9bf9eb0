// Small helpers shared by the files of the site configuration window.
#pragma once

#include "comm/services.h"
#include "comm/site/sitewidgets.h"

#include <QByteArray>
#include <QString>

namespace varrow::site::edit_detail {

inline QString text8(int item) { return formText(1, 8, item); }
inline QByteArray bytesOf(const QString &text) { return QByteArray::fromStdString(toBytes(text)); }
inline QString textOf(const QByteArray &bytes) { return fromBytes(bytes.toStdString()); }

} // namespace varrow::site::edit_detail
