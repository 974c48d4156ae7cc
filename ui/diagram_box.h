#pragma once
// The schematic of a calculator: shown unscaled inside a sunken frame, cut at the frame's edges.

#include <QFrame>
#include <QPixmap>

namespace velandra::ui {

class DiagramBox : public QFrame {
public:
    DiagramBox(const QString& imagePath, QWidget* parent);
    const QPixmap& image() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap image_;
    QString path_;
    QPixmap finer_; // image_ at finerRatio_, the device pixel ratio last painted above 1
    qreal finerRatio_ = 0;
};

} // namespace velandra::ui
