#pragma once
// The program's own icon: a triangle mesh with a stream line over it, drawn
// at every size a desktop asks for, so it needs no picture file.
#include <QIcon>
#include <QPixmap>

// The icon at the usual sizes, 16 to 256 pixels.
QIcon ProgramIcon();
// The icon drawn at one size (square, transparent around the badge).
QPixmap ProgramPicture(int size);
