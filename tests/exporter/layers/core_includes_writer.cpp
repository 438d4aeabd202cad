// Built against the core layer's include folders: a writer header is not, as core stands
// below the writer.
#include "exporter/writer/object_rewrite.h"
