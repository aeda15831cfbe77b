#pragma once

#include <QString>

class QDialog;
class QFileDialog;

// Where a file dialog opens: in the folder last used by any file dialog of
// this run, else the home folder, never the folder the program was started
// from. The file name a caller proposed stays.
void StartInLastFolder(QDialog *dialog);
// This dialog opens in the folder its caller sets, whatever was used last.
void KeepOwnFolder(QFileDialog *dialog);
// Remembers the folder of the file an accepted file dialog chose.
void RememberFolder(QDialog *dialog, int result);
// The folder the next file dialog opens in.
QString LastFolder();
