// Qt key codes -> the platform's virtual-key codes that the key table and the keyboard dialog use.
#pragma once

// Letters map to 65-90 whatever Shift or Caps Lock say, and a shifted digit or punctuation key
// of a US layout to its unshifted key's code; keys without a virtual-key code here map to
// VirtualKey::Unmapped.
int VirtualKeyFromQt(int qtKey);
