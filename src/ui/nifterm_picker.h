#pragma once

class QLabel;
class QWidget;

namespace ui {

// Asks for Nifterm's program file and keeps its directory in Settings, in the label and in
// the settings file. Settings is saved as it stands: the controls are not read first.
void pick_nifterm_location(QWidget* parent, QLabel* lbl_nifterm);

}  // namespace ui
