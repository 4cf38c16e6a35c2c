#ifndef VOLTARYX_FORMS_TWIPS_H
#define VOLTARYX_FORMS_TWIPS_H

#include <QRect>

#include <cmath>

namespace voltaryx::forms {

/* A twip is 1/1440 inch: 15 twips to a pixel at 96 dots per inch. Qt's
   logical pixels are 96-dpi pixels, so the factor is fixed. */
inline constexpr double kTwipsPerPixel = 15.0;

inline int twipsToPixels(int twips)
{
	return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

inline int pixelsToTwips(int pixels)
{
	return static_cast<int>(std::lround(pixels * kTwipsPerPixel));
}

/* A rectangle given as left, top, width and height in twips, in pixels. */
inline QRect twipsRect(int left, int top, int width, int height)
{
	return {twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height)};
}

} // namespace voltaryx::forms

#endif
