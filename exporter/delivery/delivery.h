// Hands a finished export to the render site: login, job files, upload queue, closing.
// Nothing in the export run calls it; a caller opens job.run.deliveryMonitor with at least ten
// steps beforehand and closes it afterwards.
#pragma once

#include <cstdint>
#include <string>

#include "exporter/core/file_set.h"
#include "exporter/delivery/transport.h"

namespace exporter {

struct ExportJob;

// 1 when every step succeeded; 0 after telling the user that the upload failed.
std::int32_t runDelivery(ExportJob &job, Transport &transport);

// "https://<site host>/<entry page>", with the built-in site host when siteHostEdit is empty.
std::string siteUrl(const ExportJob &job);

// Locates the site and logs in, setting sessionId and uploadDir. 1 when a session was
// given; else 0 after its own message. started tells whether netStartup succeeded, so that
// the caller can shut the connection down again.
std::int32_t siteLogin(ExportJob &job, Transport &transport, bool &started);

// Queues the images, objects, scene and logs (not the error log). Every file is tried; 1
// when every one was queued.
std::int32_t queueUploads(const ExportJob &job, Transport &transport);

// Queues every file of the set of that kind in key order, skipping null objects (they have no
// file). 1 when every file was queued; a missing or refused file does not stop the others.
std::int32_t queueFileSet(const FileSet &set, FileKind kind, const JobPaths &paths,
                          const std::string &uploadDir, Transport &transport);

// 1 when the file can be opened for reading and the transport accepted it.
std::int32_t queueFile(const std::string &path, const std::string &uploadDir, Transport &transport);

std::int32_t closeConnection(Transport &transport);

} // namespace exporter
