#pragma once

// The program's two windows as data.

#include "window/form.h"

namespace ui {

extern const FormDef FRM_MAIN;
extern const FormDef FRM_HELP;

}  // namespace ui
