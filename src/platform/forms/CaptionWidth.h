#pragma once

class QMessageBox;

// Widens a message box so that the window manager shows its whole caption
// beside the window's icon and buttons: a short text makes a box too narrow
// for a caption such as "Warning".
void FitCaption(QMessageBox &box);
