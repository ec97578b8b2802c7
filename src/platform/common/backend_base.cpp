/*
 * Keeps images and fonts in tables behind integer handles and does the loading, cutting, measuring
 * and checking around them. A load decodes a picture, builds an Image and ends in StoreImage,
 * which issues the number. Later calls mostly go through UseImage, which reports a bad handle and
 * returns null, so that the caller does nothing or answers 0. The current draw target and font are
 * held as handles too, and so must be put back when what they name is not there.
 */
#include "platform/common/backend_base.h"

#include <utility>

std::string DescribeHandleFault(const HandleFaultReport& report) {
  const std::string handle = std::to_string(report.handle);
  switch (report.fault) {
    case HandleFault::UnknownImage:
      return report.call + ": no image has handle " + handle;
    case HandleFault::FreedImage:
      return report.call + ": image " + handle + " was freed";
    case HandleFault::FrameOutOfRange:
      return report.call + ": image " + handle + " has no frame " + std::to_string(report.frame);
    case HandleFault::NotATarget:
      return report.call + ": image " + handle + " was not made to be drawn into";
    case HandleFault::UnknownFont:
      return report.call + ": no font has handle " + handle;
  }
  // Reached only by a fault value that none of the cases names.
  return report.call + ": bad handle " + handle;
}

// --- images -------------------------------------------------------------------

std::optional<PixelImage> BackendBase::ReadPicture(const std::string& path) { return DecodePngFile(path); }

ImageHandle BackendBase::LoadImage(const std::string& path, int flags) {
  // Cell sizes of zero ask for the whole picture as a single frame.
  return LoadAnimImage(path, 0, 0, 0, 1, flags);
}

ImageHandle BackendBase::LoadAnimImage(const std::string& path, int cellWidth, int cellHeight, int firstCell,
                                       int cellCount, int flags) {
  auto sheet = ReadPicture(path);
  if (!sheet) return 0;
  Image image;
  image.path = path;
  image.flags = EffectiveImageFlags(flags);
  // A picture may come with its size but no pixel bytes. There is then nothing to mask or cut, yet
  // sizes and frame counts still have to come out right.
  const bool sizeOnly = sheet->rgba.empty();
  // Masking the sheet before it is cut gives every cell the result.
  if (!sizeOnly && (image.flags & kImageMasked)) ApplyMaskColor(*sheet, mask_.r, mask_.g, mask_.b);
  if (cellWidth == 0 && cellHeight == 0) {
    image.width = sheet->width;
    image.height = sheet->height;
    image.frames.push_back(std::move(*sheet));
    return AddImage(std::move(image));
  }
  if (sizeOnly) {
    // The cells of a picture known by its size: as many as CutCells would cut.
    const int columns = cellWidth > 0 ? sheet->width / cellWidth : 0;
    const int rows = cellHeight > 0 ? sheet->height / cellHeight : 0;
    // A 128 by 64 sheet in 32 by 32 cells has 4 * 2 = 8 cells: from cell 6 a count of 2 fits,
    // while a count of 3 needs 9 and is refused.
    if (cellWidth <= 0 || cellHeight <= 0 || firstCell < 0 || cellCount <= 0 || columns == 0 ||
        firstCell + cellCount > columns * rows)
      return 0;
    PixelImage cell;
    cell.width = cellWidth;
    cell.height = cellHeight;
    image.frames.assign(static_cast<std::size_t>(cellCount), cell);
  } else {
    image.frames = CutCells(*sheet, cellWidth, cellHeight, firstCell, cellCount);
    if (image.frames.empty()) return 0;
  }
  // The size is that of one cell and not of the sheet, so centring and ImageWidth work per frame.
  image.width = cellWidth;
  image.height = cellHeight;
  return AddImage(std::move(image));
}

// Whole-number division drops the half pixel: an image 33 wide gets its handle at 16. The handle
// is fixed here, so a later change of autoMidHandle_ does not move images already added.
ImageHandle BackendBase::AddImage(Image image) {
  if (autoMidHandle_) {
    image.handleX = static_cast<float>(image.width / 2);
    image.handleY = static_cast<float>(image.height / 2);
  }
  return StoreImage(std::move(image));
}

ImageHandle BackendBase::StoreImage(Image image) {
  // UseImage depends on this counter only going up to tell a freed image from one that never
  // existed.
  const ImageHandle handle = nextImage_++;
  images_.emplace(handle, std::move(image));
  return handle;
}

void BackendBase::Fault(HandleFault fault, const char* call, int handle, int frame) const {
  HandleFaultReport report;
  report.fault = fault;
  report.call = call;
  report.handle = handle;
  report.frame = frame;
  HandleFaulted(report);
}

void BackendBase::HandleFaulted(const HandleFaultReport& report) const {
  DebugLog(DescribeHandleFault(report));
}

const BackendBase::Image* BackendBase::UseImage(ImageHandle image, const char* call) const {
  // 0 is what a failed load returns, so it is passed over without a report and drawing such an
  // image does not flood the log.
  if (image == 0) return nullptr;
  const auto it = images_.find(image);
  if (it != images_.end()) return &it->second;
  // Handles count up from 1 and are never reused: one below the next was
  // issued and has gone.
  Fault(image > 0 && image < nextImage_ ? HandleFault::FreedImage : HandleFault::UnknownImage, call, image);
  return nullptr;
}

// The lookup lives in the const version alone; casting the result back is allowed because this
// object is not const here.
BackendBase::Image* BackendBase::UseImage(ImageHandle image, const char* call) {
  return const_cast<Image*>(std::as_const(*this).UseImage(image, call));
}

// After a non-null result, frames[frame] can be read without another check.
BackendBase::Image* BackendBase::UseImageFrame(ImageHandle image, int frame, const char* call) {
  Image* found = UseImage(image, call);
  if (found == nullptr) return nullptr;
  if (frame < 0 || frame >= static_cast<int>(found->frames.size())) {
    Fault(HandleFault::FrameOutOfRange, call, image, frame);
    return nullptr;
  }
  return found;
}

void BackendBase::FreeImage(ImageHandle image) {
  if (UseImage(image, "FreeImage") == nullptr) return;
  // The target is put back first, so drawTarget_ never keeps a handle that has gone. ImageFreed
  // follows while the entry is still in the table, and the erase comes last because it ends the
  // image.
  if (image == drawTarget_) SetDrawTarget(0);
  ImageFreed(image);
  images_.erase(image);
}

// --- images drawn into ----------------------------------------------------------

ImageHandle BackendBase::CreateTargetImage(int width, int height) {
  if (width <= 0 || height <= 0 || width > static_cast<int>(kMaxImageSide) ||
      height > static_cast<int>(kMaxImageSide))
    return 0;
  Image image;
  image.flags = kImageFiltered;
  image.width = width;
  image.height = height;
  image.target = true;
  // One frame with a size but no pixel bytes, so that frame checks and ImageFrames treat a target
  // like a loaded image.
  PixelImage sized;
  sized.width = width;
  sized.height = height;
  image.frames.push_back(std::move(sized));
  return StoreImage(std::move(image));  // never centred
}

void BackendBase::SetDrawTarget(ImageHandle image) {
  if (image != 0) {
    Image* found = UseImage(image, "SetDrawTarget");
    if (found == nullptr) return;
    if (!found->target) {
      Fault(HandleFault::NotATarget, "SetDrawTarget", image);
      return;
    }
    // Marked before the early return below, so choosing the current target again after TargetsLost
    // makes it ready once more.
    found->ready = true;
  }
  if (image == drawTarget_) return;
  drawTarget_ = image;
  DrawTargetChanged(image);
}

bool BackendBase::TargetImageReady(ImageHandle image) const {
  const Image* found = UseImage(image, "TargetImageReady");
  return found != nullptr && found->target && found->ready;
}

// The handles stay valid and only the ready marks go: TargetImageReady answers false until
// SetDrawTarget selects the image again.
void BackendBase::TargetsLost() {
  for (auto& [handle, image] : images_) image.ready = false;
}

int BackendBase::ImageWidth(ImageHandle image) const {
  const Image* found = UseImage(image, "ImageWidth");
  return found ? found->width : 0;
}

int BackendBase::ImageHeight(ImageHandle image) const {
  const Image* found = UseImage(image, "ImageHeight");
  return found ? found->height : 0;
}

int BackendBase::ImageFrames(ImageHandle image) const {
  const Image* found = UseImage(image, "ImageFrames");
  return found ? static_cast<int>(found->frames.size()) : 0;
}

// Asks quietly, unlike UseImage: a bad handle or frame gives null and no report. The pointer leads
// into the stored image and ends with FreeImage.
const PixelImage* BackendBase::ImagePixels(ImageHandle image, int frame) const {
  const auto it = images_.find(image);
  if (it == images_.end() || frame < 0 || frame >= static_cast<int>(it->second.frames.size())) return nullptr;
  return &it->second.frames[static_cast<std::size_t>(frame)];
}

std::string BackendBase::ImagePath(ImageHandle image) const {
  const auto it = images_.find(image);
  return it == images_.end() ? std::string() : it->second.path;
}

int BackendBase::ImageFlags(ImageHandle image) const {
  const auto it = images_.find(image);
  return it == images_.end() ? 0 : it->second.flags;
}

// --- text ---------------------------------------------------------------------

FontHandle BackendBase::LoadFont(const std::string& path, int pixelSize, bool smooth) {
  auto font = GlyphFont::Load(path, pixelSize, smooth);
  if (!font) {
    DebugLog("Failed to load font from: " + path);
    return 0;
  }
  return AddFont(std::move(font));
}

// Takes ownership of the font. Fonts are counted apart from images, so a font and an image can
// carry the same number.
FontHandle BackendBase::AddFont(std::unique_ptr<GlyphFont> font) {
  const FontHandle handle = nextFont_++;
  fonts_.emplace(handle, std::move(font));
  return handle;
}

GlyphFont* BackendBase::FindFont(FontHandle font) {
  const auto it = fonts_.find(font);
  return it == fonts_.end() ? nullptr : it->second.get();
}

void BackendBase::SetFont(FontHandle font) {
  if (font != 0 && FindFont(font) == nullptr) {
    Fault(HandleFault::UnknownFont, "SetFont", font);
    // An unknown font selects none rather than leaving the previous one in use.
    font = 0;
  }
  currentFont_ = font;
}

// Looked up afresh on each call; a null result sends TextWidth and TextHeight to the fallback
// measures.
GlyphFont* BackendBase::TextFont() { return FindFont(currentFont_); }

int BackendBase::TextWidth(const std::string& text) {
  GlyphFont* font = TextFont();
  return font ? font->TextWidth(text) : FallbackTextWidth(text);
}

int BackendBase::TextHeight(const std::string& text) {
  GlyphFont* font = TextFont();
  return font ? font->TextHeight(text) : FallbackTextHeight();
}
