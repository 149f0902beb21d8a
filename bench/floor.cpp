// The floor: the least that any program in foucault's place costs while it
// waits for a key, measured beside foucault by bench/run.py. It holds what
// foucault has to hold and does nothing else:
//   - a freeglut window with the same visual (double-buffered, with depth
//     buffer and multisampling), opening at 640 x 400 and going to 640 x 480,
//     showing one 640 x 480 picture as a texture;
//   - an open OpenAL Soft device with one context;
//   - a 16 ms timer on the main thread;
//   - a thread that sleeps 15 ms and 1 ms per pass (named as foucault's
//     housekeeping thread, which has the same rhythm).
// Its window is titled "floor" so that it is never taken for foucault's.
#include <AL/al.h>
#include <AL/alc.h>
#include <GL/freeglut.h>
#include <pthread.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kTextureWidth = 1024, kTextureHeight = 512;
constexpr int kTimerMs = 16;

bool grown = false;

// Sixteen vertical bars of grey, so that a screenshot shows the texture is up.
void make_texture() {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const std::uint32_t level = static_cast<std::uint32_t>(x / 40) * 17;
      pixels[static_cast<std::size_t>(y) * kWidth + x] = 0xFF000000u | level << 16 | level << 8 | level;
    }
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTextureWidth, kTextureHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE,
               nullptr);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
}

void on_display() {
  const float u = static_cast<float>(kWidth) / kTextureWidth,
              v = static_cast<float>(kHeight) / kTextureHeight;
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(-1, 1);
  glTexCoord2f(u, 0);
  glVertex2f(1, 1);
  glTexCoord2f(u, v);
  glVertex2f(1, -1);
  glTexCoord2f(0, v);
  glVertex2f(-1, -1);
  glEnd();
  glutSwapBuffers();
}

void on_reshape(int width, int height) {
  glViewport(0, 0, width, height);
  glutPostRedisplay();
}

void on_timer(int) {
  if (!grown) {
    grown = true;
    glutReshapeWindow(kWidth, kHeight);
  }
  glutTimerFunc(kTimerMs, on_timer, 0);
}

}  // namespace

int main(int argc, char** argv) {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (device == nullptr) {
    std::fputs("floor: cannot open the default audio output device\n", stderr);
    return 111;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (context == nullptr || !alcMakeContextCurrent(context)) {
    std::fputs("floor: cannot create an audio context\n", stderr);
    alcCloseDevice(device);
    return 222;
  }

  std::thread([] {
    pthread_setname_np(pthread_self(), "housekeeping");
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(15));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }).detach();

  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH | GLUT_MULTISAMPLE);
  if (!glutGet(GLUT_DISPLAY_MODE_POSSIBLE)) {
    std::fputs("floor: the display offers no double-buffered mode with depth buffer and multisampling\n",
               stderr);
    return 1;
  }
  glutInitWindowSize(kWidth, 400);
  glutCreateWindow("floor");
  glutDisplayFunc(on_display);
  glutReshapeFunc(on_reshape);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  make_texture();
  glutTimerFunc(kTimerMs, on_timer, 0);
  glutMainLoop();
}
