#pragma once

// Returns once the X server has handled every request sent on the current OpenGL context's
// connection, so that the frame presented last is on the screen for another client to read.
// Apart from demo_frames.cpp: the headers it needs (Xlib's, GLX's) define names that clash with
// the demo's.
void awaitPresented();
