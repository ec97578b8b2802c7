// What every backend shares: the drawing state, the table of images (pictures
// decoded, masked and cut into cells, under handles that are never reused),
// the table of fonts, and the handle rules that every image and font call
// goes by. A backend adds only how a picture reaches its output (the SDL
// backend turns frames into textures, the headless one records the calls).
//
// The handle rules: 0 is "none", and a call on it does nothing and answers 0.
// A call on any other handle the table does not hold (never issued, or freed
// already) and a draw of a frame the image does not have are refused in the
// same way, and reported as a fault: the SDL backend writes it to the debug
// log, the headless backend keeps it for the tests to see.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/common/glyph_font.h"
#include "platform/common/pixel_image.h"
#include "platform/platform.h"

enum class HandleFault {
  UnknownImage,     // an image handle never issued
  FreedImage,       // an image handle used after FreeImage
  FrameOutOfRange,  // DrawImage of a frame the image does not have
  NotATarget,       // SetDrawTarget of an image not made to be drawn into
  UnknownFont,      // SetFont of a font handle never issued
};

// One refused call: what went wrong, in which call, on which handle.
struct HandleFaultReport {
  HandleFault fault = HandleFault::UnknownImage;
  std::string call;  // "DrawImage", "FreeImage", ...
  int handle = 0;
  int frame = 0;  // FrameOutOfRange only
};

std::string DescribeHandleFault(const HandleFaultReport& report);

class BackendBase : public PlatformBackend {
 public:
  // --- images ---
  void SetMaskColor(int r, int g, int b) final { mask_ = {r, g, b}; }
  void SetAutoMidHandle(bool on) final { autoMidHandle_ = on; }
  ImageHandle LoadImage(const std::string& path, int flags) final;
  ImageHandle LoadAnimImage(const std::string& path, int cellWidth, int cellHeight, int firstCell,
                            int cellCount, int flags) final;
  void FreeImage(ImageHandle image) final;
  int ImageWidth(ImageHandle image) const final;
  int ImageHeight(ImageHandle image) const final;
  int ImageFrames(ImageHandle image) const final;
  // The pixels of one frame of an image; null when there is none (pictures
  // known only by their size have no pixels to show).
  const PixelImage* ImagePixels(ImageHandle image, int frame) const;
  // The file an image was loaded from ("" for grabs and targets).
  std::string ImagePath(ImageHandle image) const;
  int ImageFlags(ImageHandle image) const;
  int LiveImageCount() const { return static_cast<int>(images_.size()); }

  // --- images drawn into ---
  ImageHandle CreateTargetImage(int width, int height) override;
  void SetDrawTarget(ImageHandle image) final;
  ImageHandle GetDrawTarget() const final { return drawTarget_; }
  bool TargetImageReady(ImageHandle image) const final;

  // --- drawing state ---
  void SetColor(int r, int g, int b) final { state_.color = {r, g, b}; }
  Rgb GetColor() const final { return state_.color; }
  void SetAlpha(float alpha) final { state_.alpha = alpha; }
  float GetAlpha() const final { return state_.alpha; }
  void SetRotation(float degrees) final { state_.rotation = degrees; }
  float GetRotation() const final { return state_.rotation; }
  void SetScale(float sx, float sy) final {
    state_.scaleX = sx;
    state_.scaleY = sy;
  }
  void GetScale(float& sx, float& sy) const final {
    sx = state_.scaleX;
    sy = state_.scaleY;
  }
  void SetBlend(BlendMode mode) final { state_.blend = mode; }
  BlendMode GetBlend() const final { return state_.blend; }
  void SetClearColor(int r, int g, int b) final { state_.clearColor = {r, g, b}; }

  // --- text ---
  FontHandle LoadFont(const std::string& path, int pixelSize, bool smooth) final;
  void SetFont(FontHandle font) final;
  FontHandle GetFont() const final { return currentFont_; }
  int TextWidth(const std::string& text) final;
  int TextHeight(const std::string& text) final;

 protected:
  struct Image {
    std::string path;
    int flags = 0;
    int width = 0;
    int height = 0;
    float handleX = 0, handleY = 0;  // the point drawn at (x, y)
    // One picture per frame; a picture known only by its size has no pixels.
    std::vector<PixelImage> frames;
    bool target = false;  // made to be drawn into; its picture lives in the backend
    bool ready = false;   // a target that holds what was drawn into it
  };
  struct DrawState {
    Rgb color;
    float alpha = 1.0f;
    float rotation = 0.0f;
    float scaleX = 1.0f, scaleY = 1.0f;
    BlendMode blend = BlendMode::Solid;
    Rgb clearColor{0, 0, 0};
  };

  static int EffectiveImageFlags(int flags) {
    return flags == kImageDefaultFlags ? (kImageMasked | kImageFiltered) : flags;
  }
  // The picture a load reads: the PNG file, decoded. A backend may know
  // pictures by their size alone (no pixels) to run without files.
  virtual std::optional<PixelImage> ReadPicture(const std::string& path);
  // A new handle for the image, centred first when auto mid-handles are on.
  ImageHandle AddImage(Image image);
  // A new handle for the image as it is.
  ImageHandle StoreImage(Image image);
  // The image a call on the handle may use; nullptr when the rules refuse it
  // (a fault is reported unless the handle is 0).
  const Image* UseImage(ImageHandle image, const char* call) const;
  Image* UseImage(ImageHandle image, const char* call);
  // As UseImage, and the frame must be one of the image's.
  Image* UseImageFrame(ImageHandle image, int frame, const char* call);
  // The image was freed: what the backend made of it goes too.
  virtual void ImageFreed(ImageHandle /*image*/) {}
  // Drawing goes into another image (0: the frame) from now on.
  virtual void DrawTargetChanged(ImageHandle /*image*/) {}
  // The backend lost what every target image held: each must be drawn again.
  void TargetsLost();
  // A call was refused by the handle rules.
  virtual void HandleFaulted(const HandleFaultReport& report) const;

  // The font text is measured and drawn in: the current one, else nullptr
  // (the fallback metrics). A backend may offer a font of its own instead.
  virtual GlyphFont* TextFont();
  GlyphFont* FindFont(FontHandle font);
  FontHandle AddFont(std::unique_ptr<GlyphFont> font);

  DrawState state_;
  Rgb mask_{0, 0, 0};
  bool autoMidHandle_ = false;

 private:
  void Fault(HandleFault fault, const char* call, int handle, int frame = 0) const;

  std::map<ImageHandle, Image> images_;
  ImageHandle nextImage_ = 1;
  ImageHandle drawTarget_ = 0;
  std::map<FontHandle, std::unique_ptr<GlyphFont>> fonts_;
  FontHandle nextFont_ = 1;
  FontHandle currentFont_ = 0;
};
