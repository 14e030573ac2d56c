CREATE TABLE FAVORITES(Path text,Filename text,LibraryPath text,CONSTRAINT unique_path UNIQUE(Path, Filename, LibraryPath) ON CONFLICT IGNORE);
