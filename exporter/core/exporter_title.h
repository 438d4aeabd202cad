// The exporter's title: the main panel's title, the first line of the About panel and of
// every log, and the sender of the delivery's notices.
#pragma once

namespace exporter {

inline constexpr char EXPORTER_TITLE[] = "Zerith Scene Export - v1.2";

// The name of the exporter's server, of class ZR_CLASS_GENERIC.
inline constexpr char EXPORTER_SERVER_NAME[] = "ZR_Exporter";

} // namespace exporter
