#pragma once

// Turns a window definition into Qt widgets at 15 twips per logical pixel, so the layout
// follows the screen's scale.

#include <QFont>
#include <QString>
#include <QWidget>

#include "window/form.h"

namespace ui::qt {

// Maps the Japanese Windows font names of the definitions to installed fonts where they are
// missing, so Japanese text never shows as boxes. Safe to call more than once.
void install_font_substitutions();

QFont font_for(const char* family, double points);

// Builds every control of `form` as a child of `window` (its container's widget, for a
// control in a frame), each named by object_name(), and sizes and titles the window.
void build_form(const FormDef& form, QWidget* window);

// The control `name` (index `index` of an array) of a built window.
template <class T>
T* control(const QWidget* window, const char* name, int index = -1) {
  return window->findChild<T*>(QString::fromStdString(object_name(name, index)));
}

// The caption of a control as shown: without the "&" that marks the access key.
QString shown_caption(const char* text);

}  // namespace ui::qt
