#pragma once
// "Kurvo ...": writes or refreshes the plotting-program file and opens it
// with the application the desktop associates with ".Kurvo" files.
class TTarvoMain;

// True when the desktop's MIME database gives ".Kurvo" files a type of their
// own and an application is associated with that type.
bool KurvoInstalled();

void Kurvo1Click(TTarvoMain& main);
