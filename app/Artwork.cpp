/*
 * Paints the toolbar pictures and the program and document icons with QPainter on images that
 * start out transparent. The toolbar pictures share a fixed 16 by 15 canvas, while the icons scale
 * their measures with the side asked for. Both icons get their fractal from PaintFractal, which
 * maps the plane outline built by MandelbrotOutline into a square given by the caller. Nothing is
 * kept between calls, so each call draws its picture anew.
 */
#include "app/Artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

namespace {

constexpr int TOOL_W = 16;
constexpr int TOOL_H = 15;

QImage BlankTool()
{
    QImage image(TOOL_W, TOOL_H, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The outline of the main cardioid and the period-two disc, in plane
// coordinates (real to the right, imaginary up).
QPainterPath MandelbrotOutline()
{
    QPainterPath path;
    constexpr int steps = 180;
    // i runs to 180 inclusive, so the last point falls back on the first. At t = 0 the edge is at
    // 0.25, the cusp, and at t = pi it is at -0.75, where the disc around -1 with radius 0.25
    // touches it.
    for (int i = 0; i <= steps; ++i) {
        const double t = 2.0 * std::numbers::pi * i / steps;
        // c = e^{it}/2 - e^{2it}/4 traces the cardioid's edge.
        const double x = std::cos(t) / 2.0 - std::cos(2.0 * t) / 4.0;
        const double y = std::sin(t) / 2.0 - std::sin(2.0 * t) / 4.0;
        if (i == 0)
            path.moveTo(x, y);
        else
            path.lineTo(x, y);
    }
    path.closeSubpath();
    path.addEllipse(QPointF(-1.0, 0.0), 0.25, 0.25);
    path.addEllipse(QPointF(-1.3125, 0.0), 0.0625, 0.0625);
    path.addEllipse(QPointF(-0.125, 0.744), 0.094, 0.094);
    path.addEllipse(QPointF(-0.125, -0.744), 0.094, 0.094);
    // With winding fill a spot covered by two of the subpaths still counts as inside; Qt's default
    // odd-even rule would leave a hole there.
    path.setFillRule(Qt::WindingFill);
    return path;
}

// Draws the silhouette with its blue glow into `rect` of the painter.
void PaintFractal(QPainter& p, const QRectF& rect)
{
    p.save();
    p.translate(rect.center());
    // The width spans 2.9 plane units and the height is not looked at, so the rect should be
    // square. For a 256 pixel tile it is 220.16 wide, about 75.9 pixels to the unit. The negative
    // y factor makes the imaginary axis point up.
    const double scale = rect.width() / 2.9;
    p.scale(scale, -scale);
    p.translate(0.62, 0.0);
    const QPainterPath outline = MandelbrotOutline();
    // The glow: wide pale strokes under narrower bright ones, as the escape
    // counts rise toward the set's edge.
    const QColor glow[] = {QColor(40, 80, 200, 70), QColor(70, 130, 255, 110), QColor(150, 200, 255, 200)};
    // The painter is scaled, so these widths are plane units and the glow grows with the icon. The
    // inner half of each stroke disappears under the black fill, which must therefore come last;
    // the widest stroke shows 0.17 units outside the edge.
    const double widths[] = {0.34, 0.18, 0.07};
    for (int i = 0; i < 3; ++i) {
        QPen pen(glow[i], widths[i]);
        pen.setJoinStyle(Qt::RoundJoin);
        p.strokePath(outline, pen);
    }
    p.fillPath(outline, Qt::black);
    p.restore();
}

QImage DrawTile(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF tile(side * 0.03, side * 0.03, side * 0.94, side * 0.94);
    QLinearGradient background(tile.topLeft(), tile.bottomRight());
    background.setColorAt(0.0, QColor(18, 32, 96));
    background.setColorAt(1.0, QColor(4, 8, 36));
    p.setPen(Qt::NoPen);
    p.setBrush(background);
    const double radius = side * 0.16;
    p.drawRoundedRect(tile, radius, radius);
    QPainterPath clip;
    clip.addRoundedRect(tile, radius, radius);
    p.setClipPath(clip);
    PaintFractal(p, tile.adjusted(side * 0.04, side * 0.04, -side * 0.04, -side * 0.04));
    return image;
}

} // namespace

QImage DrawSaveImage()
{
    QImage image = BlankTool();
    QPainter p(&image);
    // Body of the disk with a cut corner.
    const QPolygon body({QPoint(1, 1), QPoint(13, 1), QPoint(15, 3), QPoint(15, 14), QPoint(1, 14)});
    p.setPen(QColor(0, 0, 0));
    p.setBrush(QColor(40, 60, 150));
    p.drawPolygon(body);
    // The label, white with two lines of writing.
    p.fillRect(QRect(3, 2, 10, 6), Qt::white);
    p.fillRect(QRect(4, 4, 8, 1), QColor(120, 120, 120));
    p.fillRect(QRect(4, 6, 6, 1), QColor(120, 120, 120));
    // The metal shutter with its window.
    p.fillRect(QRect(4, 10, 8, 4), QColor(192, 192, 192));
    p.fillRect(QRect(9, 11, 2, 2), QColor(40, 60, 150));
    return image;
}

QImage DrawPrintImage()
{
    QImage image = BlankTool();
    QPainter p(&image);
    p.setPen(Qt::black);
    // The sheet coming out of the top.
    p.setBrush(Qt::white);
    // With a one pixel pen, drawRect covers one pixel more than the QRect each way: the sheet
    // takes columns 4 to 11 and rows 0 to 5, and the body painted next covers row 5.
    p.drawRect(QRect(4, 0, 7, 5));
    // The printer's body.
    p.setBrush(QColor(192, 192, 192));
    p.drawRect(QRect(1, 5, 13, 6));
    p.fillRect(QRect(11, 7, 2, 1), QColor(0, 160, 0));
    // The paper tray and the printed page.
    p.setBrush(QColor(128, 128, 128));
    p.drawRect(QRect(2, 11, 11, 2));
    p.setBrush(Qt::white);
    p.drawRect(QRect(4, 12, 7, 2));
    return image;
}

QImage DrawAboutImage()
{
    QImage image = BlankTool();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("Sans Serif"));
    font.setPixelSize(15);
    font.setBold(true);
    QPainterPath mark;
    mark.addText(0, 0, font, QStringLiteral("?"));
    // The glyph's size depends on the font the system supplies, so the path is measured and its
    // centre moved to the middle, (8, 7.5).
    const QRectF bounds = mark.boundingRect();
    p.translate(TOOL_W / 2.0 - bounds.center().x(), TOOL_H / 2.0 - bounds.center().y());
    p.setPen(QPen(QColor(90, 60, 0), 1.0));
    p.setBrush(QColor(255, 220, 0));
    p.drawPath(mark);
    return image;
}

QImage DrawAppIcon(int side)
{
    return DrawTile(side);
}

QImage DrawDocumentIcon(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A sheet with a folded corner.
    const double left = side * 0.14, right = side * 0.86, top = side * 0.04, bottom = side * 0.96;
    const double fold = side * 0.22;
    QPainterPath sheet;
    sheet.moveTo(left, top);
    sheet.lineTo(right - fold, top);
    sheet.lineTo(right, top + fold);
    sheet.lineTo(right, bottom);
    sheet.lineTo(left, bottom);
    sheet.closeSubpath();
    p.setPen(QPen(QColor(90, 90, 90), std::max(1.0, side / 48.0)));
    p.setBrush(QColor(250, 250, 250));
    p.drawPath(sheet);
    QPainterPath corner;
    corner.moveTo(right - fold, top);
    corner.lineTo(right - fold, top + fold);
    corner.lineTo(right, top + fold);
    corner.closeSubpath();
    p.setBrush(QColor(210, 210, 210));
    p.drawPath(corner);
    // The picture on the sheet.
    const double inset = side * 0.08;
    // At side 100 the square starts at (22, 30) and is 56 wide: it begins below the fold, which
    // ends at 26, and stops at 86, ten above the sheet's bottom edge.
    const QRectF pictureRect(left + inset, top + fold + inset * 0.5, right - left - 2 * inset,
        right - left - 2 * inset);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(10, 16, 60));
    p.drawRect(pictureRect);
    p.setClipRect(pictureRect);
    PaintFractal(p, pictureRect);
    return image;
}

QIcon AppIcon()
{
    QIcon icon;
    // Each size is drawn for itself instead of being shrunk from a large one. QPixmap needs a
    // QGuiApplication to exist first.
    for (int side : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(DrawAppIcon(side)));
    return icon;
}
