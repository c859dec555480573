#pragma once
// World-to-pixel transform of one view. World y points up, pixel y down.

class RCoord {
public:
    double xmax = -1e30;
    double xmin = 1e30;
    double ymax = -1e30;
    double ymin = 1e30;
    double scale = 0.0; // pixels per world unit
    double xorg = 0.0;  // world x at the left end of the usable area
    double yorg = 0.0;  // world y at the bottom end of the usable area
    int width = 0;
    int height = 0;
    double margin = 0.2; // fraction of each pixel dimension left free

    RCoord(int width, int height);

    // Fits the world box into the area with equal scales on both axes.
    void calcScaleData();
    double calcX(int px) const;
    double calcY(int py) const;
    int calcPX(double x) const;
    int calcPY(double y) const;
};
