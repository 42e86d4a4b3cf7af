#pragma once

// Whether asking for full screen is answered. On X11 it is a window
// manager's job, and without one (a bare X server, a virtual display) the
// request goes unheard while SDL takes the window for full screen already,
// so the picture is drawn for a size the window never gets. Other video
// drivers always have a compositor that answers.
bool fullScreenIsManaged();
