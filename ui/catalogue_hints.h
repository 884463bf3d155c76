// Hints on the catalogue's thumbnails: each slot's tooltip names the game, the file it needs and
// the folder that file is read from; a slot whose file is not there is drawn dimmed. Clicks are
// unaffected: a missing file still gives the loader's message.
#pragma once

#include <QString>

struct CatalogueEntry;
class TForm1;

struct CatalogueHint {
    QString ToolTip;
    bool Missing;
};

// The hint for one catalogue row whose file is looked up in directory.
CatalogueHint HintFor(const CatalogueEntry& entry, const QString& directory);

// Looks at the files of the selected tab's twelve slots in StartDirectory again.
void ShowCatalogueHints(TForm1& form);
