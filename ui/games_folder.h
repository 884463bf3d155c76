// The catalogue's games folder and File > Load's folder, kept in the settings: Options > Games
// Folder... chooses the folder the thumbnails' files are read from (--games still wins for one
// run), and File > Load opens in the folder of the file it loaded last (the games folder at
// first). A kept folder that has gone is not used.
#pragma once

#include <QString>

class TForm1;

// The games folder kept by Options > Games Folder...; empty when none is kept or it has gone.
QString KeptGamesFolder();
void KeepGamesFolder(const QString& folder);

// The folder File > Load opens in: the last one a file was loaded from, else gamesFolder.
QString LoadDialogFolder(const QString& gamesFolder);
void KeepLoadFolder(const QString& folder);

// Opens the folder chooser of Options > Games Folder...; a folder chosen becomes the catalogue's
// and is kept for the next start.
void ChooseGamesFolder(TForm1& window);
