/* The stand-in system ROM: where the system ROM lives. */
ENTRY(_start)
SECTIONS
{
  .text 0xC00000 : { *(.text) }
  /DISCARD/ : { *(.comment) *(.note*) }
}
