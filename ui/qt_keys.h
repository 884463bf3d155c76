// Qt key codes -> the virtual-key codes of the key table.
#pragma once

// Letters map to 65-90 whatever Shift or Caps Lock say; keys the table does not know map to
// VirtualKey::Unmapped.
int VirtualKeyFromQt(int qtKey);
