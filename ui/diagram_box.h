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
};

} // namespace velandra::ui
