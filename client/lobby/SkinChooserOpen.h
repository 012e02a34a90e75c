// The program-wide skin chooser (app/LaterWindows.h's OpenSkinChooser).
#pragma once

void OpenSkinChooserWindowImpl();
