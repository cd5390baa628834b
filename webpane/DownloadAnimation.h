#pragma once
// The download animation: a short looping picture sequence (a sun whose rays light up in
// turn) that plays while a page loads. stop() rewinds it to its first picture.

#include <QTimer>
#include <QWidget>

class DownloadAnimation : public QWidget {
public:
    static constexpr int kPictures = 8;

    explicit DownloadAnimation(QSize size, QWidget* parent = nullptr);

    void play();
    void stop();
    bool isPlaying() const { return m_timer.isActive(); }
    int picture() const { return m_picture; }
    QSize sizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize m_size;
    QTimer m_timer;
    int m_picture = 0;
};
