#pragma once
// The panel of the operations that read nothing but the delimiter: only a general note.
#include "core/panel.h"

namespace quorvan {

extern const Panel kGeneralPanel;

}  // namespace quorvan
