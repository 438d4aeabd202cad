// Built against the core layer's include folders: a core header is there.
#include "exporter/core/export_plan.h"
