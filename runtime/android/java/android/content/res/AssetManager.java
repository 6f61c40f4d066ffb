package android.content.res;

import com.vantor.testing.Fake;
import java.io.File;
import java.io.FileNotFoundException;
import java.io.IOException;
import java.io.InputStream;
import java.io.RandomAccessFile;
import java.util.Arrays;

/**
 * Stand-in asset manager over the packaged-files folder. Paths are relative to that folder and cannot
 * leave it. Three answers shape the streams, to mimic real packaged streams: "AssetManager.availableLimit"
 * caps what available() reports, "AssetManager.readLimit" caps what one read() delivers, and
 * "AssetManager.zeroReads" is how many reads of each new stream deliver 0 bytes before the data.
 */
public final class AssetManager {
  private final File root;

  public AssetManager(File root) {
    this.root = root.getAbsoluteFile();
  }

  public InputStream open(String path) throws IOException {
    Fake.record("AssetManager.open", path);
    File file = resolve(path);
    if (file == null || !file.isFile()) throw new FileNotFoundException(path);
    return new PackagedStream(file);
  }

  /** Names of the entries of the folder, sorted; empty for anything that is not a folder. */
  public String[] list(String path) throws IOException {
    Fake.record("AssetManager.list", path);
    File dir = path.isEmpty() ? root : resolve(path);
    String[] names = dir == null ? null : dir.list();
    if (names == null) return new String[0];
    Arrays.sort(names);
    return names;
  }

  private File resolve(String path) throws IOException {
    if (path == null || path.isEmpty() || path.startsWith("/") || path.contains("\\")) return null;
    File file = new File(root, path).getCanonicalFile();
    String base = root.getCanonicalPath() + File.separator;
    return file.getPath().startsWith(base) ? file : null;
  }

  private static final class PackagedStream extends InputStream {
    private final RandomAccessFile file;
    private int zeroReadsLeft;

    PackagedStream(File path) throws IOException {
      file = new RandomAccessFile(path, "r");
      zeroReadsLeft = Fake.answerInt("AssetManager.zeroReads", 0);
    }

    @Override
    public int available() throws IOException {
      long left = Math.max(0, file.length() - file.getFilePointer());
      int limit = Fake.answerInt("AssetManager.availableLimit", Integer.MAX_VALUE);
      return (int) Math.min(left, Math.max(0, limit));
    }

    @Override
    public int read() throws IOException {
      return file.read();
    }

    @Override
    public int read(byte[] buffer, int offset, int length) throws IOException {
      if (zeroReadsLeft > 0) {
        zeroReadsLeft--;
        return 0;
      }
      int limit = Fake.answerInt("AssetManager.readLimit", Integer.MAX_VALUE);
      if (length > 0 && limit > 0) length = Math.min(length, limit);
      return file.read(buffer, offset, length);
    }

    @Override
    public void close() throws IOException {
      Fake.record("InputStream.close");
      file.close();
    }
  }
}
