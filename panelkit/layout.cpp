#include "panelkit/layout.h"
