/* The FreeType modules of the web build, in place of FreeType's own list of them all (in
 * include/freetype/config/ftmodule.h, where the web build copies this): what a TrueType font
 * needs, drawn smooth or in one bit, hinted by its own instructions or by the auto-hinter, as
 * every desktop FreeType draws it. The other formats' drivers are left out of the download. */
FT_USE_MODULE( FT_Module_Class, autofit_module_class )
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, psnames_module_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
FT_USE_MODULE( FT_Renderer_Class, ft_raster1_renderer_class )
