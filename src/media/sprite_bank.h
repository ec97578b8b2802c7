// Every image of the game by string identifier, with the camera offset that
// the puzzle objects and particles draw through (QDraw2).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

class TSPRITE {
 public:
  virtual ~TSPRITE() = default;
  virtual int Load(const std::string& id, const std::string& url, int flags);
  virtual int LoadAnim(const std::string& id, const std::string& url, int cellWidth, int cellHeight,
                       int firstCell, int cellCount, int flags);
  virtual int Draw(float x, float y, int frame);

  ImageHandle Image = 0;
  std::string ID;
  std::string Url;
  int Flags = 0;
  int Frame = 0;
  // Cell layout of an image strip (CellCount 0 for a single image), so that
  // ReloadAll cuts a strip the same way again.
  int CellWidth = 0;
  int CellHeight = 0;
  int FirstCell = 0;
  int CellCount = 0;
};

class TSPRITEBANK {
 public:
  TSPRITEBANK() = default;
  TSPRITEBANK(TSPRITEBANK&&) = default;
  TSPRITEBANK& operator=(TSPRITEBANK&&) = default;
  virtual ~TSPRITEBANK() = default;
  static std::unique_ptr<TSPRITEBANK> Create();
  virtual int Clear();
  virtual int PositionCamera(int x, int y);
  virtual int MoveCamera(int dx, int dy);
  virtual int QDraw(const std::string& id, float x, float y, int frame);
  virtual int QDraw2(const std::string& id, float x, float y, int frame);
  virtual int ReloadAll();
  virtual TSPRITE* GetSprite(const std::string& id);
  virtual int LoadSprite(const std::string& id, const std::string& url, int flags);
  virtual int LoadAnimSprite(const std::string& id, const std::string& url, int cellWidth, int cellHeight,
                             int firstCell, int cellCount, int flags);

  std::vector<std::unique_ptr<TSPRITE>> SpriteList;
  int CamX = 0;
  int CamY = 0;
};

// The one bank; program start replaces it with TSPRITEBANK::Create().
extern TSPRITEBANK SpriteBank;
