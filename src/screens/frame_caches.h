// Pictures kept from frame to frame, so that a frame draws a few large images
// instead of many tiles at part strength (which a renderer without a GPU
// blends pixel by pixel, far slower than an image drawn whole): the two cloud
// layers of the sky. Each is made again when what it shows changes (graphics
// size, pictures, colour) or the graphics lost it.
#pragma once

// The sky's clouds over the whole screen: the back layer still, the front
// layer at half strength drifted right by cloudX (within one cloud width).
void RenderClouds(float cloudX);

// Frees the kept pictures (they are made again when next drawn).
void ForgetFrameCaches();
