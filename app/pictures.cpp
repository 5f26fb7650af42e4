// The pictures of the main window. Each is a copy of one of the program's bitmaps whose white
// surroundings are flood-filled with a window colour, so that the picture blends into the window
// it is stretched on. Both live until the program ends or the Setup dialog recolours one.
#include "app/pictures.h"

#include "app/winmain.h"
#include "common/settings.h"
#include "paths/reader.h"

namespace {

// The new-mail picture encloses a white area of its own at this pixel.
const int EnclosedX = 32;
const int EnclosedY = 77;

void DeleteBitmap(HBITMAP& bitmap) {
    if (bitmap != 0) DeleteObject(bitmap);
    bitmap = 0;
}

} // namespace

HBITMAP PreparePicture(HBITMAP bitmap, COLORREF color) {
    if (bitmap == 0) return 0;
    HDC source = CreateCompatibleDC(0);
    HDC target = CreateCompatibleDC(source);
    HGDIOBJ previousSource = SelectObject(source, bitmap);

    BITMAP bm = {};
    GetObject(bitmap, sizeof bm, &bm);
    HBITMAP picture = CreateCompatibleBitmap(source, bm.bmWidth, bm.bmHeight);
    HGDIOBJ previousTarget = SelectObject(target, picture);
    BitBlt(target, 0, 0, bm.bmWidth, bm.bmHeight, source, 0, 0, SRCCOPY);

    HBRUSH brush = CreateSolidBrush(color);
    HGDIOBJ previousBrush = SelectObject(target, brush);
    ExtFloodFill(target, 0, 0, RGB(255, 255, 255), FLOODFILLSURFACE);
    if (bitmap == MailBitmap)
        ExtFloodFill(target, EnclosedX, EnclosedY, RGB(255, 255, 255), FLOODFILLSURFACE);

    SelectObject(target, previousBrush);
    SelectObject(target, previousTarget);
    SelectObject(source, previousSource);
    DeleteObject(brush);
    DeleteDC(target);
    DeleteDC(source);
    return picture;
}

void FreeGraphics() {
    if (TimerThunk != nullptr) FreeProcInstance(TimerThunk);
    if (AlarmThunk != nullptr) FreeProcInstance(AlarmThunk);
    TimerThunk = nullptr;
    AlarmThunk = nullptr;
    if (NotifyThunk != nullptr) FreeProcInstance(NotifyThunk);
    NotifyThunk = nullptr;
    DeleteBitmap(NoMailBitmap);
    DeleteBitmap(MailBitmap);
    DeleteBitmap(NoMailPicture);
    DeleteBitmap(MailPicture);
    CurrentPicture = 0;
}

void RemakePictures(BOOL noMail, BOOL mail) {
    if (noMail) {
        DeleteBitmap(NoMailPicture);
        NoMailPicture = PreparePicture(NoMailBitmap, Settings.ColorList[ColorNoMailBack]);
    }
    if (mail) {
        DeleteBitmap(MailPicture);
        MailPicture = PreparePicture(MailBitmap, Settings.ColorList[ColorMailBack]);
    }
    if (noMail || mail)
        CurrentPicture = MainWindow != 0 && GetClassWord(MainWindow, GCW_HICON) == MailIcon
                             ? MailPicture
                             : NoMailPicture;
}
