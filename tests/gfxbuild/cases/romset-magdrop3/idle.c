/* The smallest game: a blank screen. */
void kit_wait_vblank(void);
int main(void) {
  for (;;) kit_wait_vblank();
}
