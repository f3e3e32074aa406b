// What Qt WebEngine needs before the application starts: the lobby's address
// schemes registered (so a page's "vnlold:" link is a navigation the pane
// sees, never an outside program); Qt Quick's software renderer, so that the
// web views leave the window on the raster path; and, for a process run as
// root, the browser's sandbox switched off, since it refuses to start as root.
#pragma once

// Before the QApplication is made.
void PrepareWebEngine();

// Before a pane makes its web view: the profile of the panes' pages (the
// default one) asks sites for Chinese pages ("Accept-Language: zh-CN,zh"),
// and its requests of the lobby's schemes fail (their navigations are taken
// by the panes before they load).
void PrepareWebProfile();
