// The Win32 window's layout: one table of the controls in their tab order, with their captions,
// tips and places in design pixels (120 per inch, the Qt window's design); the window scales
// each place by its DPI. The same captions and places as qt/MainWindow.cpp.
// Tested by tests/win32_window_test.sh (and seen in its screenshots).
#pragma once

#include <array>

namespace win32 {

enum class ControlKind {
    Label,
    Banner,
    VersionLine,
    Icon,
    Button,
    List,
    YearField,
    Progress,
    FolderField,  // the output folder: read-only, its text can be selected and copied
};

enum ControlId : int {
    IdLabel1 = 101,   // the banner
    IdLabel2,         // 変換したい年
    IdLabel3,         // データ変換状況
    IdLabel4,         // the version line
    IdImage1,         // the program's icon
    IdLabel5,         // 保存先フォルダー
    IdButton1 = 201,  // ﾌｧｲﾙ変換 / 中止
    IdButton3,        // 終了
    IdListBox1,
    IdCSpinEdit1,
    IdProgressBar1,
    IdButton2,     // ﾍﾙﾌﾟ
    IdYearArrows,  // the up/down control beside the year field
    IdEdit1,       // the output folder
    IdButton4,     // 保存先変更
};

struct TControlPlace {
    ControlId Id;
    ControlKind Kind;
    const char* Text;  // UTF-8
    const char* Tip;   // UTF-8, or null
    int Left, Top, Width, Height;
};

// The window's client area.
inline constexpr int DesignWidth = 657;
inline constexpr int DesignHeight = 254;
// The fonts' pixel heights.
inline constexpr int BodyFontHeight = 15;
inline constexpr int BannerFontHeight = 20;
inline constexpr int VersionFontHeight = 17;

// Labels and the icon first (they take no focus), then the controls in the tab order: Button1,
// Button3, ListBox1, CSpinEdit1, ProgressBar1, Button2, Edit1, Button4.
inline constexpr std::array<TControlPlace, 14> Layout{{
    {IdLabel1, ControlKind::Banner, "ソルベナデータファイル変換ソフト", nullptr, 143, 17, 323, 20},
    {IdLabel2, ControlKind::Label, "変換したい年", nullptr, 511, 27, 84, 15},
    {IdLabel3, ControlKind::Label, "データ変換状況", nullptr, 35, 74, 99, 15},
    {IdLabel4, ControlKind::VersionLine, "From Version 0.75 To Version0.8", nullptr, 159, 51, 279,
     17},
    {IdImage1, ControlKind::Icon, "", nullptr, 73, 16, 34, 33},
    {IdLabel5, ControlKind::Label, "保存先フォルダー", nullptr, 35, 199, 120, 15},
    {IdButton1, ControlKind::Button, "ﾌｧｲﾙ変換", "変換したいファイル選択・実行", 543, 113, 75, 25},
    {IdButton3, ControlKind::Button, "終了", "プログラム終了", 543, 183, 75, 25},
    {IdListBox1, ControlKind::List, "", "変換しているデータ", 36, 135, 454, 41},
    {IdCSpinEdit1, ControlKind::YearField, "1996", "変換したいデータの西暦年", 495, 47, 121, 24},
    {IdProgressBar1, ControlKind::Progress, "", "変換進行状況", 39, 104, 446, 16},
    {IdButton2, ControlKind::Button, "ﾍﾙﾌﾟ", nullptr, 543, 148, 75, 25},
    {IdEdit1, ControlKind::FolderField, "",
     "日ファイルの保存先（この中に年のフォルダーを作ります）", 36, 218, 454, 24},
    {IdButton4, ControlKind::Button, "保存先変更", "日ファイルの保存先を選ぶ", 543, 218, 75, 25},
}};

}  // namespace win32
