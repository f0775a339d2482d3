// This file declares FitToContents, which sizes a container to the controls it owns.
#pragma once

class TWinControl;

// Resizes the container (normally a form) so that its client area reaches 3 pixels beyond the
// lowest bottom edge and the rightmost right edge of the visible controls it owns. A control
// counts by its own visible flag, even when its parent is hidden, and by its own coordinates,
// whatever its parent. Controls anchored to the right keep their place during the resize and get
// their right anchor back afterwards. Components that are not controls take no part.
void FitToContents(TWinControl* container);
